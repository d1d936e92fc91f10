#pragma once

class QRadioButton;

// Selects or unselects one option button of a group. Selecting unselects the
// others; unselecting may leave the group with none selected, which an
// exclusive group would otherwise refuse.
void setOptionSelected(QRadioButton* button, bool selected);
