#pragma once
// "アラーム(&A)...": the alarm dialog.

#include "app/logic/AlarmSettings.h"

#include <optional>

// The alarms and the chime edited from Settings; none when cancelled.
std::optional<AlarmSettings> ExecuteAlarmDialog(const AlarmSettings& Settings);
