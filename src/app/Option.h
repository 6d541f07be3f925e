#pragma once
// The display options dialog.

#include "toolkit/Forms.h"

class TfrmOption final : public TForm {
public:
    explicit TfrmOption(TComponent* AOwner);
};

extern TfrmOption* frmOption;
