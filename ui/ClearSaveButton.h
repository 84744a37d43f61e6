// ClearSaveButton: clears the game save the moment the button is used; no delay, no data of its own.
#pragma once

#include "ui/BaseButtonEffect.h"

namespace R37
{
class ClearSaveButton : public BaseButtonEffect
{
public:
    ClearSaveButton();
    ~ClearSaveButton() override;

    BaseComponent* Clone() const override { return new ClearSaveButton(*this); }
    void OnInteract() override;
};
}
