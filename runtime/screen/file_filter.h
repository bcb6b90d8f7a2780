#pragma once
#include <QStringList>
#include <string>

namespace pb::screen {

// The run time's file filter, description and pattern pairs separated by commas
// ("EXCEL表格文件(*.XLS),*.xls,所有文件(*.*),*.*"; patterns of one pair separated by ";"), as the name
// filters of a Qt file dialog ("EXCEL表格文件(*.XLS) (*.xls)"), which the dialog shows without the
// pattern it reads (QFileDialog::HideNameFilterDetails): "EXCEL表格文件(*.XLS)", the description as the run
// time showed it. A description without a pattern stands for its own pattern; an empty filter shows every
// file.
QStringList name_filters(const std::string& filter);

}  // namespace pb::screen
