#pragma once
// The page-side bridge (bridge.js), embedded when the program is built.
namespace scriptory {
extern const char* const kBridgeScript;
}
