// The command panel's task modes, as the core interface's command-panel
// calls take and answer them (Interface::GetCommandPanelTaskMode,
// SetCommandPanelTaskMode).
#pragma once

constexpr int TASK_MODE_CREATE = 1;
constexpr int TASK_MODE_MODIFY = 2;
constexpr int TASK_MODE_HIERARCHY = 3;
constexpr int TASK_MODE_MOTION = 4;
constexpr int TASK_MODE_DISPLAY = 5;
constexpr int TASK_MODE_UTILITY = 6;
