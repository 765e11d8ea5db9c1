#pragma once
// Test helpers that write small grammars in the serialised form of the grammar set, to reach
// the parser's guards that the packaged grammars never trigger.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scriptory::testing {

class GrammarBytes {
public:
    void u64(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    void u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    void flag(bool value) { out_ += value ? '\1' : '\0'; }
    void text(std::string_view value) {
        u64(value.size());
        out_ += value;
    }
    void texts(const std::vector<std::string>& values) {
        u64(values.size());
        for (const auto& value : values) text(value);
    }
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
};

// One match pattern: a regex, its scopes and what it does with the context stack.
struct TestPattern {
    enum class Op { Push, Set, Pop, None };
    std::string regex;
    std::vector<std::string> scope;
    Op op = Op::None;
    std::vector<std::uint64_t> targets;  // contexts of the same grammar
};

struct TestContext {
    std::string name;
    std::vector<std::string> meta_content_scope;
    std::vector<TestPattern> patterns;
};

// The inflated rules of grammar 0 of a set: names sorted, then the contexts in that order.
inline std::string grammar_rules(std::vector<TestContext> contexts) {
    std::sort(contexts.begin(), contexts.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    GrammarBytes out;
    out.u64(contexts.size());
    for (std::size_t i = 0; i < contexts.size(); ++i) {
        out.text(contexts[i].name);
        out.u64(0);
        out.u64(i);
    }
    out.u64(contexts.size());
    for (const auto& context : contexts) {
        out.texts({});  // meta_scope
        out.texts(context.meta_content_scope);
        out.flag(false);  // meta_include_prototype
        out.flag(false);  // clear_scopes
        out.flag(false);  // prototype
        out.flag(false);  // uses_backrefs
        out.u64(context.patterns.size());
        for (const auto& pattern : context.patterns) {
            out.u32(0);
            out.flag(false);
            out.text(pattern.regex);
            out.texts(pattern.scope);
            out.flag(false);  // captures
            out.u32(static_cast<std::uint32_t>(pattern.op));
            if (pattern.op == TestPattern::Op::Push || pattern.op == TestPattern::Op::Set) {
                out.u64(pattern.targets.size());
                for (std::uint64_t target : pattern.targets) {
                    out.u32(4);
                    out.u64(0);
                    out.u64(target);
                }
            }
            out.flag(false);  // with_prototype
        }
    }
    return out.bytes();
}

inline std::string zlib_compressed(const std::string& bytes) {
    std::string compressed(compressBound(bytes.size()), '\0');
    uLongf size = compressed.size();
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  bytes.size(), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    compressed.resize(size);
    return compressed;
}

// The outer layer of a set with one grammar, "Test" with the extension "test", whose
// compressed rules are `blob`.
inline std::string one_grammar_set(std::string_view blob) {
    GrammarBytes out;
    out.u64(1);
    out.text("Test");
    out.texts({"test"});
    out.text("source.test");
    out.flag(false);  // no first-line pattern
    out.flag(false);  // not hidden
    out.u64(0);       // no variables
    out.text(blob);
    out.u64(0);  // no source paths
    return out.bytes();
}

}  // namespace scriptory::testing
