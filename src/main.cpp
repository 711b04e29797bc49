#include "host/gtk/window/application.hpp"

int main(int argc, char** argv) { return brindlex::host::run_application(argc, argv, brindlex::embedded_page_set()); }
