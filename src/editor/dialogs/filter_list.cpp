/*
 * Fills a combo box from the table of filter names in table order, so a row's index is its name's
 * place there.
 */
#include "editor/dialogs/filter_list.h"

#include "imaging/ops/resample.h"

#include <QComboBox>

namespace parvello {

QComboBox* makeFilterList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("ComboBox1"));
    for (const std::string_view name : ResampleFilterNames)
        list->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    return list;
}

} // namespace parvello
