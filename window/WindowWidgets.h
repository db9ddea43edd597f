#pragma once
// Small widgets of the SIGSIF report window: the date field, the flat lookup
// button with its picture and the bold navy description label.
#include "forms/DateEdit.h"

#include <QLabel>
#include <QToolButton>

namespace ded::report {

// The period fields: a date typed through a mask, with a calendar.
using DateField = ::ded::DateEdit;

// The picture of the lookup buttons (a magnifying glass), drawn once.
QIcon lookupIcon();

// Flat, small, not in the tab order, with the lookup picture.
QToolButton *makeLookupButton(QWidget *parent, const QString &name);

// Bold navy text, as the code fields' descriptions.
QLabel *makeDescriptionLabel(QWidget *parent, const QString &name, const QString &text);

} // namespace ded::report
