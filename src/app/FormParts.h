#pragma once
// Building a form's controls in its constructor.

#include "toolkit/Forms.h"

// A control of the form, named and placed (96-dpi pixels).
template <class T>
T* NewControl(TForm* Form, const char* Name, int Left, int Top, int Width, int Height)
{
    auto* control = new T(Form);
    control->SetName(Name);
    control->SetParent(Form);
    control->SetBounds(Left, Top, Width, Height);
    return control;
}
