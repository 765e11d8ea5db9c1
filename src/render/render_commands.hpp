#pragma once
// Rendering a preview and exporting a standalone page.
#include <optional>
#include <string>

#include "commands/file_error.hpp"
#include "commands/page_contract.hpp"
#include "commands/result.hpp"
#include "render/render_request.hpp"

namespace scriptory {

Answer render(CommandContext& ctx, const Args& args);
// render's answer for a request already read.
Answer render_answer(const RenderRequest& request);
Answer export_html(CommandContext& ctx, const Args& args);

// The work of the two commands, run on the blocking pool.
std::string render_job(const RenderRequest& request);
Result<void, FileError> export_job(const std::string& path, const std::string& text,
                                   const std::string& title, const std::optional<std::string>& dir);

}  // namespace scriptory
