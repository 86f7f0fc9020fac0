#pragma once

#include "core/import/importmapping.h"

#include <QObject>
#include <QString>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace kiv::app {

// The rows of the wizard's steps 3 (conditions) and 4 (targets, prefix, suffix, number format),
// one per field, built at run time inside a scroll area of each step.
class FieldRows : public QObject {
    Q_OBJECT

public:
    FieldRows(QScrollArea *conditionArea, QScrollArea *targetArea, QObject *parent = nullptr);

    // AddFieldRow: the rows of field n (from 1); a default target outside 0..2 is "- verwerfen -";
    // the format box only for a numeric database field.
    void addFieldRow(int n, const QString &caption, int defaultTarget, bool numeric);
    void clear();
    int count() const { return static_cast<int>(m_rows.size()); }

    // CollectFieldSettings: the rows into a mapping of `fieldCount` fields (fields without a row
    // are discarded). `conditionsOn` comes from step 3's radio buttons.
    core::ImportMapping collect(int fieldCount, bool conditionsOn) const;
    // ApplyFieldSettings: the mapping's values into the existing rows.
    void apply(const core::ImportMapping &mapping);

    // The controls of row n (from 1), for tests.
    QLineEdit *conditionEdit(int n) const;
    QComboBox *targetBox(int n) const;
    QLineEdit *prefixEdit(int n) const;
    QLineEdit *suffixEdit(int n) const;
    QComboBox *formatBox(int n) const;

private:
    struct Row {
        QLabel *conditionCaption = nullptr;
        QLabel *equals = nullptr;
        QLineEdit *condition = nullptr;
        QLabel *targetCaption = nullptr;
        QComboBox *target = nullptr;
        QLineEdit *prefix = nullptr;
        QLineEdit *suffix = nullptr;
        QComboBox *format = nullptr;
    };
    void resizeContents();

    QWidget *m_conditionContents;
    QWidget *m_targetContents;
    std::vector<Row> m_rows;
};

} // namespace kiv::app
