/*
 * Passes the process arguments to app_main and returns its result as the exit status.
 */
#include "main/app_main.hpp"

int main(int argc, char** argv) { return scriptory::app_main(argc, argv); }
