#pragma once

// The fixed list of the seven resampling filters, in the order of their indices.

class QComboBox;
class QWidget;

namespace parvello {

QComboBox* makeFilterList(QWidget* parent);

} // namespace parvello
