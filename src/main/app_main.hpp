#pragma once

namespace scriptory {

// The program: builds the context and the shell, runs the window loop and answers its exit
// code (101 when no window can be shown).
int app_main(int argc, char** argv);

}  // namespace scriptory
