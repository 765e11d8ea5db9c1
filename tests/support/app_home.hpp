#pragma once
// An App whose data and config folders lie in a temporary home removed afterwards, and a shell
// that records what the commands asked of it.
#include "commands/app.hpp"
#include "support/fake_shell.hpp"
#include "support/temp_dir.hpp"

namespace scriptory::testing {

struct AppInTempHome {
    TempDir home;
    ScopedEnv xdg_data{"XDG_DATA_HOME", home / "data"};
    ScopedEnv xdg_config{"XDG_CONFIG_HOME", home / "config"};
    App app;
    FakeShell shell;
};

}  // namespace scriptory::testing
