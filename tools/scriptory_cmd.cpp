// Runs one command through the real dispatcher without a window, for tests and benchmarks:
//   scriptory-cmd NAME 'JSON-ARGS'     (JSON-ARGS "-" reads the arguments from standard input)
// Prints the JSON answer on stdout and exits 0, or the failure text on stderr and exits 1.
// Events the command causes are printed to stderr as "EVENT PAYLOAD" lines; with
// SCRIPTORY_CMD_LINGER=SECONDS the runner keeps listening that long after answering.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "main/dispatch.hpp"
#include "main/headless_shell.hpp"

using namespace scriptory;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scriptory-cmd NAME JSON-ARGS|-\n");
        return 2;
    }
    std::string text = argv[2];
    if (text == "-") text.assign(std::istreambuf_iterator<char>(std::cin), {});
    Json args;
    try {
        args = Json::parse(text);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "аргументы не в формате JSON: %s\n", error.what());
        return 2;
    }

    auto* app = new App();  // never destroyed, as in the program
    auto* shell = new HeadlessShell(stderr);
    std::promise<Answer> answered;
    CommandCall call{argv[1], std::move(args), {}, [&answered](Answer answer) {
                         answered.set_value(std::move(answer));
                     }};
    if (!dispatch_command(*app, *shell, std::move(call))) {
        std::fprintf(stderr, "%s\n", unknown_command_text(argv[1]).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    Answer answer = answered.get_future().get();
    if (const char* linger = std::getenv("SCRIPTORY_CMD_LINGER"))
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(linger)));
    if (!answer.ok()) {
        std::fprintf(stderr, "%s\n", answer.error().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    // Encoded as the bridge encodes answers, so a stray invalid byte prints as U+FFFD, not an abort.
    std::string out = json_text(answer.value());
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // Skip static destructors: pool threads may still be parked.
    std::_Exit(0);
}
