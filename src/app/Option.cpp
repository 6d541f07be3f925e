#include "app/Option.h"

#include "toolkit/SysUtils.h"

TfrmOption* frmOption = nullptr;

TfrmOption::TfrmOption(TComponent* AOwner) : TForm(AOwner)
{
    BeginLayout();
    SetName("frmOption");
    SetBorderStyle(bsDialog);
    SetCaption(Ansi(u8"表示設定"));
    SetPosition(poMainFormCenter);
    EndLayout();
}
