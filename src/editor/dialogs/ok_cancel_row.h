#pragma once

// The OK and Cancel buttons at the bottom right of the editor's small dialogs, named Button1 and
// Button2 as tests and screen readers find them, OK answering Return.

class QDialog;
class QHBoxLayout;

namespace parvello {

QHBoxLayout* okCancelRow(QDialog* dialog);

} // namespace parvello
