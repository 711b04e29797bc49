#include "desktop/association.hpp"

namespace brindlex {

CommandResult associate_files() { return command_failure("pas encore"); }

}  // namespace brindlex
