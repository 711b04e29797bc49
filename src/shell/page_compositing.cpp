/*
 * Compositing goes off for software rendering, unless the user chose.
 */
#include "shell/page_compositing.hpp"

namespace brindlex {

PageCompositing choose_page_compositing(const DisplayFacts& facts) {
  if (facts.user_chose) return PageCompositing::engine_default;
  // An empty `direct_rendering` is not equal to false, so it rules nothing out.
  const bool software_only = facts.software_forced || !facts.gpu_device || facts.direct_rendering == false;
  return software_only ? PageCompositing::off : PageCompositing::engine_default;
}

}  // namespace brindlex
