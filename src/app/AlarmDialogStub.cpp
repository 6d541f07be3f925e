// Stands for the alarm dialog until it is there: "アラーム(&A)..." changes nothing.
#include "app/AlarmDialog.h"

std::optional<AlarmSettings> ExecuteAlarmDialog(const AlarmSettings&)
{
    return std::nullopt;
}
