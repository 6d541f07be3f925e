#pragma once
// Image lists: a component that other components refer to for sets of pictures.

#include "toolkit/Classes.h"

// Only a reference target for now: components keep a pointer to it, safe by free notification.
class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* AOwner) : TComponent(AOwner) {}
};
