/*
 * Builds, copies and destroys the holder of a goal bar's feedback combo.
 */
#include "ui/BarEffects.h"

namespace R37
{
BarEffects::BarEffects() : BaseBehavior("BarEffects") {}

BarEffects::BarEffects(const BarEffects& other) : BaseBehavior(other), finishCombo(other.finishCombo, this) {}

BarEffects::~BarEffects() = default;
}
