#pragma once
// The About box.

#include "toolkit/Forms.h"

class TfrmAbout final : public TForm {
public:
    explicit TfrmAbout(TComponent* AOwner);
};

extern TfrmAbout* frmAbout;
