#pragma once
// Every text that the alarms, the timers and the chime show, in one table. "%s" stands for a
// value, filled in order by FillText.

#include <string>
#include <string_view>
#include <initializer_list>

namespace AlarmText {

// The context menu.
inline constexpr std::u8string_view AlarmMenu = u8"アラーム(&A)...";
inline constexpr std::u8string_view TimerMenu = u8"タイマー(&T)";
// A timer's length in the submenu, in minutes; the first three have access keys.
inline constexpr std::u8string_view TimerMinutesItem = u8"%s 分";
inline constexpr std::u8string_view TimerMinutesKeyItem = u8"%s 分(&%s)";
inline constexpr std::u8string_view TimerOtherItem = u8"その他(&O)...";
// A running timer in the submenu: its message and what remains; choosing it cancels it.
inline constexpr std::u8string_view TimerCancelItem = u8"取り消す: %s (残り %s)";

// A timer's message, by its length.
inline constexpr std::u8string_view TimerMinutes = u8"タイマー (%s 分)";
inline constexpr std::u8string_view TimerMinutesSeconds = u8"タイマー (%s 分 %s 秒)";
inline constexpr std::u8string_view TimerSeconds = u8"タイマー (%s 秒)";
// A running timer in the tray icon's tip.
inline constexpr std::u8string_view TimerTipLine = u8"%s 残り %s";

// The notice: its title is the time and the message.
inline constexpr std::u8string_view NoticeTitle = u8"%s %s";
inline constexpr std::u8string_view NoticeStop = u8"止める(&S)";
inline constexpr std::u8string_view NoticeSnooze = u8"スヌーズ(&Z)";
// A notice of an alarm that passed while the computer slept or the clock did not run.
inline constexpr std::u8string_view NoticeMissed = u8"%s に鳴るはずでした (見逃したアラーム)";

// "その他(&O)...": a timer of any length.
inline constexpr std::u8string_view TimerDialogTitle = u8"タイマー";
inline constexpr std::u8string_view TimerDialogMinutes = u8"分(&M):";
inline constexpr std::u8string_view TimerDialogSeconds = u8"秒(&S):";
inline constexpr std::u8string_view TimerDialogOk = u8"OK";
inline constexpr std::u8string_view TimerDialogCancel = u8"キャンセル";

} // namespace AlarmText

// The text with each "%s" replaced by the next value.
std::string FillText(std::u8string_view Pattern, std::initializer_list<std::string_view> Values);
