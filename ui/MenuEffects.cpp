/*
 * Passes every call (serialization, the per-frame update and the editor view) straight to the
 * menu's two effect combos. Nothing here starts either combo.
 */
#include "ui/MenuEffects.h"

namespace R37
{
MenuEffects::MenuEffects() : BaseBehavior("MenuEffects") {}

// Each copied combo gets this component as its owner, not the source's.
MenuEffects::MenuEffects(const MenuEffects& other)
    : BaseBehavior(other), inCombo(other.inCombo, this), outCombo(other.outCombo, this)
{
}

MenuEffects::~MenuEffects() = default;

void MenuEffects::Read(Stream& stream)
{
    inCombo.Read(stream);
    outCombo.Read(stream);
}

void MenuEffects::Write(Stream& stream)
{
    inCombo.Write(stream);
    outCombo.Write(stream);
}

void MenuEffects::Update(float dt)
{
    outCombo.Update(dt);
    inCombo.Update(dt);
}

void MenuEffects::DrawImGui()
{
    inCombo.DrawImGui();
    outCombo.DrawImGui();
}
}
