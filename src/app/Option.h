#pragma once
// The display options dialog: face, size and the three colours of both clock lines, edited on
// two previews and copied to the clock by OK.

#include "controls/FontNameComboBox.h"
#include "controls/ShadoLbl.h"
#include "toolkit/Buttons.h"
#include "toolkit/Dialogs.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Spin.h"
#include "toolkit/StdCtrls.h"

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
    TSpeedButton* sbtOK;
    TSpeedButton* sbtCancel;
    TColorDialog* ColorDialog;

    void fncbTimeChange(TObject* Sender);
    void fncbITChange(TObject* Sender);
    void spbTimeDownClick(TObject* Sender);
    void spbTimeUpClick(TObject* Sender);
    void spbITDownClick(TObject* Sender);
    void spbITUpClick(TObject* Sender);
    void sbtTCClick(TObject* Sender);
    void sbtTHCClick(TObject* Sender);
    void sbtTSCClick(TObject* Sender);
    void sbtITCClick(TObject* Sender);
    void sbtITHCClick(TObject* Sender);
    void sbtITSCClick(TObject* Sender);
    void sbtOKClick(TObject* Sender);
    void sbtCancelClick(TObject* Sender);

protected:
    // Enter acts as OK and Escape as Cancel, unless a face list is dropped down and wants them.
    void KeyDown(WORD& Key, TShiftState Shift) override;

private:
    TLabel* NewLabel(const char* Name, int Left, int Top, int Width, const char8_t* Caption);
    TFontNameComboBox* NewFaceBox(const char* Name, int Top, void (TfrmOption::*Handler)(TObject*));
    TPanel* NewPreviewPanel(const char* Name, int Top);
    TShadowLabel* NewPreview(TPanel* Panel, const char* Name, int Left, int Width,
                             const char* Caption);
    TLabel* NewSizeLabel(const char* Name, int Top, const char* Caption);
    TSpinButton* NewSpin(const char* Name, int Top, void (TfrmOption::*Up)(TObject*),
                         void (TfrmOption::*Down)(TObject*));
    TSpeedButton* NewButton(const char* Name, int Left, int Top, int Width, int Height,
                            const char8_t* Caption, void (TfrmOption::*Handler)(TObject*));
    // Moves the preview's size one point by Change, only while it is inside the limit, and shows
    // the size that results.
    void SizeStep(TShadowLabel* Preview, TLabel* SizeLabel, int Change);
    // Runs the colour dialog on the colour and takes back what it leaves in Color.
    TColor PickColor(TColor Target);
};

extern TfrmOption* frmOption;
