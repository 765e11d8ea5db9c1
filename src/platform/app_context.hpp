#pragma once
// The application context fixed when the program is built: identity, the packed page and the
// policy header served with it. Built once at start on a thread of its own, then only read.
#include <string>
#include <string_view>

#include "commands/result.hpp"
#include "platform/asset_table.hpp"

namespace scriptory {

struct AppIdentity {
    std::string_view product = "Scriptory";
    std::string_view version = "0.1.0";
    std::string_view identifier = "org.scriptory.Scriptory";
    std::string_view description = "Просмотр и редактирование Markdown";
    std::string_view authors = "Scriptory developers";
};

struct AppContext {
    AppIdentity identity;
    const PackedAssetTable* assets = nullptr;
    std::string policy_header;  // the configured policy with every script hash in script-src
};

AppContext build_app_context(const PackedAssetTable& assets);

// Building the context needs more stack than the main thread is sure to have.
inline constexpr std::size_t kContextStackBytes = 8u * 1024u * 1024u;

// Builds the context on a new thread with that stack and waits for it; an error text when
// the thread cannot be started.
Result<AppContext> build_app_context_on_own_thread(const PackedAssetTable& assets);

}  // namespace scriptory
