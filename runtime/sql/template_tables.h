#pragma once

#include <array>
#include <string_view>

namespace pb {

class Transaction;

// The two tables that hold report templates: one header row per template in
// report_setting, one row per saved column in report_setting_column, both
// keyed by (report_id, report_num). Neither has a unique key: a key may hold
// several header rows, so the report engine tells rows apart by SQLite's rowid
// (see runtime/sql/README.md). Integer columns take 16-bit values; a fraction
// written by another tool is kept as it is.
inline constexpr std::string_view report_setting_table = "report_setting";
inline constexpr std::string_view report_setting_column_table = "report_setting_column";

inline constexpr std::array<std::string_view, 2> template_tables_ddl = {
    R"sql(CREATE TABLE IF NOT EXISTS report_setting (
    report_id       INTEGER,
    report_num      INTEGER,
    report_object   TEXT,
    pagesize        INTEGER,
    orientation     INTEGER,
    pageleft        INTEGER,
    pagetop         INTEGER,
    pageright       INTEGER,
    pagebottom      INTEGER,
    units           INTEGER,
    rangeinclude    INTEGER,
    copies          INTEGER,
    pagerange       TEXT,
    printfilename   TEXT,
    maintitle       TEXT,
    subtitle        TEXT,
    mainfont        TEXT,
    subfont         TEXT,
    mainsize        INTEGER,
    subsize         INTEGER,
    datefont        TEXT,
    datesize        INTEGER,
    maintitleleft   INTEGER,
    maintitletop    INTEGER,
    maintitlewidth  INTEGER,
    maintitleheight INTEGER,
    subtitleleft    INTEGER,
    subtitletop     INTEGER,
    subtitlewidth   INTEGER,
    subtitleheight  INTEGER,
    dateleft        INTEGER,
    datetop         INTEGER,
    datewidth       INTEGER,
    dateheight      INTEGER,
    pageindexleft   INTEGER,
    pageindextop    INTEGER,
    pageindexwidth  INTEGER,
    pageindexheight INTEGER,
    report_name     TEXT
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS report_setting_column (
    report_id         INTEGER,
    report_num        INTEGER,
    column_id         INTEGER,
    colname           TEXT,
    colvisible        INTEGER,
    colwidth          INTEGER,
    colx              INTEGER,
    coly              INTEGER,
    color             TEXT,
    font              TEXT,
    alignment         INTEGER,
    fontface          TEXT,
    fontitalic        INTEGER,
    fontsize          INTEGER,
    fontWeight        INTEGER,
    fontstrikethrough INTEGER,
    fontunderline     INTEGER
))sql",
};

// Creates whichever template table is missing and leaves a present one as it
// is. With no work pending (right after connect) it commits its own work;
// with work pending the tables join that work. Answers SQLCode.
long ensure_template_tables(Transaction& sqlca);

}  // namespace pb
