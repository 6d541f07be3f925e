#pragma once
// The clock's real context menu driven from inside its menu loop: keys typed into it as the
// keyboard gives them, and its shown items read back as the platform holds them.

#include "app/Main.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Opens the clock's context menu as the system does after a right click on the picture and runs
// the steps inside its loop, 40 ms apart. A menu still open after the last step is closed.
void InClockMenu(TfrmMain* form, std::vector<std::function<void()>> steps);

// Typed into the open menu: an item's access key, or a key such as VK_DOWN or VK_RETURN.
void TypeInMenu(char accessKey);
void PressInMenu(WORD key);

// The item with this caption in any shown menu of this process (fType, fState); none if no shown
// menu has it.
std::optional<MENUITEMINFOW> ShownMenuItem(std::wstring_view caption);
// The captions of every shown menu of this process, access key marks included.
std::vector<std::string> ShownMenuCaptions();

// The menu steps that choose "不透明度(&T)" and its item of this opacity.
std::vector<std::function<void()>> ChooseOpacity(int percent);

// The same steps inside the menu that the tray icon opens on a right click.
void InTrayMenu(TfrmMain* form, std::vector<std::function<void()>> steps);
