// Holds a FUSE mount at argv[1] with one folder, "docs", for a test in another language. Prints
// "mounted" (or "not allowed" and ends), then reads its standard input: the line "stop" makes the
// mount stop answering, and the end of the input lets it go, which fails every held request.
#include <iostream>
#include <string>

#include "support/unanswering_mount.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    scriptory::testing::UnansweringMount mount(argv[1]);
    if (!mount.mounted()) {
        std::cout << "not allowed" << std::endl;
        return 1;
    }
    std::cout << "mounted" << std::endl;
    for (std::string line; std::getline(std::cin, line);)
        if (line == "stop") mount.stop_answering();
    mount.let_go();
    return 0;
}
