#pragma once
// The About box: the program's icon, name, version, credit line and copyright notice, the mail
// and web links, and the flat OK button.

#include "controls/ShadoLbl.h"
#include "controls/URLLink.h"
#include "toolkit/Buttons.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

class TfrmAbout final : public TForm {
public:
    explicit TfrmAbout(TComponent* AOwner);

    TBevel* Bevel1;
    TBevel* Bevel2;
    TLabel* Label1;
    TLabel* Label2;
    TImage* Image1;
    TShadowLabel* ShadowLabel3;
    TURLLink* URLlink1;
    TURLLink* URLlink2;
    TShadowLabel* ShadowLabel1;
    TSpeedButton* SpeedButton1;
    TShadowLabel* ShadowLabel2;

    void SpeedButton1Click(TObject* Sender);

protected:
    // Enter and Escape close the box as OK does.
    void KeyDown(WORD& Key, TShiftState Shift) override;

private:
    TShadowLabel* NewTitle(const char* Name, int Left, int Top, int Width, int Height,
                           const char* Caption, int FontHeight);
    TURLLink* NewLink(const char* Name, int Left, int Top, int Width, TURLtype Type,
                      const char* Link, const char* Caption);
};

extern TfrmAbout* frmAbout;
