#include "render/guarded_html_parse.hpp"

#include <dlfcn.h>

#include <cassert>
#include <csetjmp>
#include <cstdlib>

namespace scriptory {

namespace {

// Where a failed assertion inside the parser returns to, on the thread that parses.
thread_local std::jmp_buf* parser_failure_exit = nullptr;

}  // namespace

GumboOutput* parse_html_guarded(const GumboOptions& options, std::string_view html) {
    // Nothing with a destructor lives in this frame past setjmp, and the parser is C, so the
    // jump back skips no cleanup; the parser's memory stays with the caller's allocator.
    std::jmp_buf exit;
    GumboOutput* volatile output = nullptr;
    parser_failure_exit = &exit;
    if (setjmp(exit) == 0) output = gumbo_parse_with_options(&options, html.data(), html.size());
    parser_failure_exit = nullptr;
    return output;
}

}  // namespace scriptory

// Stands in for the C library's handler of failed assertions (the executable's definition comes
// first for the shared libraries too): inside a guarded parse it returns to the parse's caller;
// anywhere else it does what the C library does.
extern "C" [[noreturn]] void __assert_fail(const char* assertion, const char* file, unsigned int line, const char* function) noexcept {
    if (std::jmp_buf* exit = scriptory::parser_failure_exit) {
        scriptory::parser_failure_exit = nullptr;
        std::longjmp(*exit, 1);
    }
    using Handler = void (*)(const char*, const char*, unsigned int, const char*);
    if (auto next = reinterpret_cast<Handler>(dlsym(RTLD_NEXT, "__assert_fail"))) next(assertion, file, line, function);
    std::abort();
}
