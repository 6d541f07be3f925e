#pragma once
// The display options dialog: face, size and the three colours of both clock lines, edited on
// two previews and given back by OK.

#include "app/LineStyle.h"
#include "controls/FontNameComboBox.h"
#include "app/LineText.h"
#include "app/TimeZone.h"
#include "app/ZoneClock.h"
#include "controls/ShadoLbl.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Buttons.h"
#include "toolkit/Dialogs.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Spin.h"
#include "toolkit/StdCtrls.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class TfrmOption final : public TForm {
public:
    explicit TfrmOption(TComponent* AOwner);

    TBevel* Bevel3;
    TLabel* Label1;
    TFontNameComboBox* fncbTime;
    TPanel* Panel1;
    TShadowLabel* shlTimeS;
    TLabel* Label3;
    TLabel* lblTimeS;
    TSpinButton* spbTime;
    TSpeedButton* sbtTHC;
    TLabel* Label5;
    TSpeedButton* sbtTC;
    TSpeedButton* sbtTSC;
    TBevel* Bevel4;
    TLabel* Label2;
    TLabel* Label7;
    TFontNameComboBox* fncbIT;
    TPanel* Panel2;
    TShadowLabel* shlITS;
    TLabel* Label4;
    TLabel* lblITS;
    TSpinButton* spbIT;
    TSpeedButton* sbtITHC;
    TLabel* Label6;
    TSpeedButton* sbtITC;
    TSpeedButton* sbtITSC;
    // Beside each section, what its line shows: the time line's format, the beat's decimals,
    // each with the present moment as it would look.
    TBevel* Bevel5;
    TLabel* Label8;
    TCustomComboBox* cbFormat;
    TLabel* Label10;
    TCustomComboBox* cbZone;
    TLabel* lblFormatS;
    TBevel* Bevel6;
    TLabel* Label9;
    TCustomComboBox* cbDecimals;
    TLabel* lblDecimalsS;
    TTimer* Timer1;
    TSpeedButton* sbtOK;
    TSpeedButton* sbtCancel;
    TColorDialog* ColorDialog;

    // Shows the styles on the previews and runs the dialog; OK gives back the previews' styles,
    // any other way out gives nothing.
    std::optional<TClockStyles> Execute(const TClockStyles& Styles);

    void sbtOKClick(TObject* Sender);
    void sbtCancelClick(TObject* Sender);

protected:
    // Enter acts as OK and Escape as Cancel, unless a face list is dropped down and wants them or
    // a button has the focus and takes Enter.
    void KeyDown(WORD& Key, TShiftState Shift) override;

private:
    // One line's section: where it stands, its style and its controls' names and members.
    struct Section;
    static const Section Sections[2];

    void NewSection(const Section& Line);
    TLabel* NewLabel(const char* Name, int Left, int Top, int Width, const char8_t* Caption);
    TSpeedButton* NewButton(const char* Name, int Left, int Top, int Width, int Height,
                            const char8_t* Caption, TNotifyEvent Handler);
    // The six seeding steps for one line: whole font, face list, size label, then the colours.
    void Seed(const Section& Line, const TLineStyle& Style);

    // The handlers both sections share.
    void FaceChange(const Section& Line);
    // Moves the preview's size one point by Change, only while it is inside the limit, and shows
    // the size that results.
    void SizeStep(const Section& Line, int Change);
    // Runs the colour dialog on one of the preview's colours and takes back what it leaves.
    void PickColor(const Section& Line, TColor TLineStyle::*Target);

    // The pattern in the format box: empty for the regional item.
    std::string FormatPattern() const;
    // The two rows' present moment, or why the typed pattern or the zone cannot be used.
    void ShowSamples();
    // Lists the system's zones, and the one given at its top when the system lacks it.
    void SeedZones(const std::string& Key);
    // The chosen zone's key name: empty for local time.
    std::string ZoneKey();

    std::vector<TTimeZone> zones_;
    // The key name of a zone the system lacks, listed after local time; empty when none is.
    std::string missingZone_;
    // The clock in the zone the box shows, for the samples.
    TZoneClock sampleClock_;

    TLocaleTimeText locale_;
    // Per face list, the line's face that the list lacks, shown as an item of its own at its top.
    std::map<const TFontNameComboBox*, std::string> unlistedFaces_;
};

extern TfrmOption* frmOption;
