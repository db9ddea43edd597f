#pragma once
// What the SIGSIF report window builds on: the print-form base window and the
// numeric code field.
#include "forms/NumEdit.h"
#include "forms/PrintForm5.h"

namespace ded::report {
using PrintFormBase = ded::TF_Print_Form5;
using CodeField = ded::TNumEdit;
constexpr int kToolBarHeight = 37; // height of the base's tool bar
} // namespace ded::report
