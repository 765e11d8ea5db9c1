// The cost of previewing and exporting a 1 MB document, in-process and through each layer the
// page's call crosses: the renderer alone, the render command through the dispatcher and its
// pools, and the full command path of scriptory-cmd (process start, JSON in and out).
//   bench_render_export [RUNS]      (default 7; figures are medians)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "commands/page_contract.hpp"
#include "main/dispatch.hpp"
#include "main/headless_shell.hpp"
#include "median_time.hpp"
#include "render/export_page.hpp"
#include "render/export_stylesheet.hpp"
#include "render/highlight.hpp"
#include "render/image_source.hpp"
#include "render/render_commands.hpp"
#include "render/render_markdown.hpp"

extern char** environ;

using namespace scriptory;

using scriptory::bench::median_ms;

namespace {

// About 1 MB of the constructs people write: headings, prose with inline markup, lists, task
// lists, quotes, alerts, tables and fenced code.
std::string sample_document(std::size_t target_bytes) {
    // Each copy brings every construct again, footnote label included, so the mix stays the same
    // at any document size.
    const std::string section =
        "## Section heading with `code`\n\n"
        "A paragraph of ordinary prose with **strong**, *emphasis*, ~~deleted~~ text, a "
        "[link](https://example.org/page) and an image ![pic](img/picture.png \"title\"). It runs on "
        "for a while, as real paragraphs do, so the inline parser has work to do.\n\n"
        "- first item\n- second item with `inline code`\n  - nested item\n- [x] done task\n- [ ] open task\n\n"
        "1. one\n2. two\n3. three\n\n"
        "> A quote that spans\n> two lines.\n\n"
        "> [!NOTE]\n> An alert with a [link](#section).\n\n"
        "| name | value | note |\n|:-----|------:|:----:|\n| a | 1 | x |\n| b | 22 | y |\n| c | 333 | z |\n\n"
        "```cpp\nint main() {\n    // a comment\n    return 42;\n}\n```\n\n"
        "Text with a footnote.[^n]\n\n[^n]: The footnote.\n\n";
    // Whole sections are appended, so the text passes the target by less than one section and no
    // construct is cut in half. The callers must take the real size from the result.
    std::string text = "# A benchmark document\n\n";
    while (text.size() < target_bytes) text += section;
    return text;
}


// Runs the command runner with its arguments on standard input, output discarded.
void run_command_process(const std::string& runner, const char* name, const std::string& input_file) {
    // The child opens both files itself before the runner starts. Standard error is left
    // inherited, so what the runner reports there stays visible.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input_file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // posix_spawn takes an array of non-const char pointers ending in a null one; the name and the
    // dash get writable storage for it, while the runner path is only cast.
    std::string name_arg = name;
    char dash[] = "-";
    char* argv[] = {const_cast<char*>(runner.c_str()), name_arg.data(), dash, nullptr};
    pid_t child = 0;
    int status = 0;
    // The order matters: waitpid runs only once a child exists, and status is read only after it
    // was filled in. Waiting here also makes a timed call cover the whole life of the process. A
    // death by signal counts as failure just like a non-zero exit code, since a broken run must
    // not yield a figure.
    if (posix_spawn(&child, runner.c_str(), &actions, nullptr, argv, environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed\n", runner.c_str(), name);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// Turns the callback style of dispatch_command into a blocking call. The callback holds a
// reference to the local promise, which get() keeps alive by blocking until the answer is set. It
// must be called exactly once: a second set_value would throw, and no call at all would block here
// forever.
Answer dispatch_and_wait(App& app, Shell& shell, const char* name, Json args) {
    std::promise<Answer> answered;
    dispatch_command(app, shell, {name, std::move(args), {}, [&answered](Answer a) { answered.set_value(std::move(a)); }});
    return answered.get_future().get();
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, and max lifts that and negative counts to 1,
    // because the median needs at least one sample.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    namespace fs = std::filesystem;
    // The runner is found from this binary's own location, not the current folder: build/bench/x
    // leads to build/tools/scriptory-cmd.
    fs::path self = fs::canonical("/proc/self/exe");
    std::string runner = (self.parent_path().parent_path() / "tools/scriptory-cmd").string();
    // The process id keeps two benchmarks running at once out of each other's folder.
    fs::path work = fs::temp_directory_path() / ("scpt-bench-" + std::to_string(getpid()));
    fs::create_directories(work);

    const std::string text = sample_document(1 << 20);
    const double mb = static_cast<double>(text.size()) / (1 << 20);
    const std::string dir = work.string();
    const std::string target = (work / "out.html").string();

    App app;
    HeadlessShell shell(stderr);
    Json render_args = {{"req", {{"text", text}, {"dir", dir}, {"remoteImages", true}}}};
    Json export_args = {{"path", target}, {"text", text}, {"title", "bench"}, {"dir", dir}};
    std::string render_input = (work / "render.json").string();
    std::string export_input = (work / "export.json").string();
    std::string empty_input = (work / "empty.json").string();
    // The first element spells out std::pair so that the list's type can be deduced; the other two
    // convert to it.
    for (auto [file, json] : {std::pair{render_input, render_args}, {export_input, export_args},
                              {empty_input, Json::object()}}) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::string bytes = json.dump();
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }

    // Called before the first timed run, so its cost stays out of the in-process figures. The
    // spawned processes share no memory with this one and gain nothing from it.
    load_syntax_set();
    std::size_t fragment_bytes = render_markdown(text, ImageMode::link(dir, true)).size();

    const std::string render_json = render_args.dump();
    const Json fragment_json = render_markdown(text, ImageMode::link(dir, true));
    // Parses the same text that render.json holds, so this is the share of the process run spent
    // on reading its arguments.
    double json_in = median_ms(runs, [&] { Json parsed = Json::parse(render_json); });
    double json_out = median_ms(runs, [&] { std::string written = fragment_json.dump(); });
    double render_alone = median_ms(runs, [&] { render_markdown(text, ImageMode::link(dir, true)); });
    // The arguments are passed by value, so each run also pays for copying about 1 MB of JSON
    // text.
    double render_dispatch = median_ms(runs, [&] { dispatch_and_wait(app, shell, "render", render_args); });
    double render_process = median_ms(runs, [&] { run_command_process(runner, "render", render_input); });
    // Builds the page in memory and takes no output path, unlike the two export_html measurements,
    // whose arguments name a target file. The stylesheet call is inside the timed work.
    double export_alone = median_ms(runs, [&] {
        build_export_html(text, "bench", dir, export_stylesheet());
    });
    double export_dispatch = median_ms(runs, [&] { dispatch_and_wait(app, shell, "export_html", export_args); });
    double export_process = median_ms(runs, [&] { run_command_process(runner, "export_html", export_input); });
    // The input is an empty object, so almost nothing but starting and ending the process is left
    // to measure.
    double process_start = median_ms(runs, [&] { run_command_process(runner, "take_pending", empty_input); });

    std::printf("document: %.2f MB of Markdown, fragment %.2f MB, median of %d runs\n", mb,
                static_cast<double>(fragment_bytes) / (1 << 20), runs);
    std::printf("%-34s %10s %10s\n", "", "ms", "ms per MB");
    // Divides by the real size rather than by 1: 50 ms for a 1.02 MB document gives 49.0 ms per
    // MB.
    auto row = [&](const char* what, double ms) { std::printf("%-34s %10.1f %10.1f\n", what, ms, ms / mb); };
    row("render_markdown (preview)", render_alone);
    row("render command, dispatcher", render_dispatch);
    row("render through scriptory-cmd", render_process);
    row("build_export_html", export_alone);
    row("export_html command, dispatcher", export_dispatch);
    row("export_html through scriptory-cmd", export_process);
    std::printf("%-34s %10.1f\n", "scriptory-cmd start (take_pending)", process_start);
    std::printf("%-34s %10.1f\n", "JSON in: parse the render arguments", json_in);
    std::printf("%-34s %10.1f\n", "JSON out: write the fragment", json_out);
    // These are differences between medians, not medians of paired differences. The process figure
    // includes starting the runner and passing JSON both ways.
    std::printf("command layer: render +%.1f ms in-process, +%.1f ms as a process\n",
                render_dispatch - render_alone, render_process - render_alone);

    // Must come after the last measurement, as every spawned runner reads its input from this
    // folder.
    fs::remove_all(work);
    // _Exit does not flush stdio buffers, so without this a table sent to a pipe or file could be
    // lost.
    std::fflush(stdout);
    std::_Exit(0);  // pool threads may still be parked
}
