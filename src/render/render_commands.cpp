#include "render/render_commands.hpp"

namespace scriptory {

Answer render(CommandContext&, const Args&) { return not_available("render"); }

Answer export_html(CommandContext&, const Args&) { return not_available("export_html"); }

}  // namespace scriptory
