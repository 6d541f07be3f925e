#pragma once
// "その他(&O)..." of the timer submenu: a timer of any length, in minutes and seconds, each typed
// or picked from a list.

#include "toolkit/Buttons.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

#include <optional>
#include <string_view>

// Minutes and seconds as typed: whole numbers, blanks around them allowed, an empty field 0; none
// for other text, a length of 0 or one past MaxTimerSeconds.
std::optional<int> TimerLength(std::string_view Minutes, std::string_view Seconds);
inline constexpr int MaxTimerSeconds = 24 * 60 * 60;

class TfrmTimer final : public TForm {
public:
    explicit TfrmTimer(TComponent* AOwner);

    TLabel* lblMinutes;
    TCustomComboBox* cbMinutes;
    TLabel* lblSeconds;
    TCustomComboBox* cbSeconds;
    TSpeedButton* sbtOK;
    TSpeedButton* sbtCancel;

    // The length chosen, in seconds; none when cancelled.
    std::optional<int> Execute();

protected:
    // Enter is OK and Escape cancels, unless a list is open.
    void KeyDown(WORD& Key, TShiftState Shift) override;

private:
    void OkClick(TObject* Sender);
};
