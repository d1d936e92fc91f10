/*
 * Sets or clears one radio button, lifting autoExclusive while clearing because Qt keeps an
 * exclusive group's checked button checked.
 */
#include "config_window/option_selection.h"

#include <QRadioButton>

void setOptionSelected(QRadioButton* button, bool selected)
{
    if (selected) {
        button->setChecked(true);
        return;
    }
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}
