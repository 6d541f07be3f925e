#include "app/About.h"

#include "toolkit/SysUtils.h"

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner)
{
    BeginLayout();
    SetName("frmAbout");
    SetBorderStyle(bsDialog);
    SetCaption(Ansi(u8"バージョン情報"));
    SetPosition(poMainFormCenter);
    EndLayout();
}
