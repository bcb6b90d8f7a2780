#pragma once
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "export_readers.h"
#include "host/dw_export.h"
#include "host/uo_button.h"
#include "host/w_set_print_font.h"
#include "preview/controls/m_print_popmenu.h"
#include "runtime/dw/person.h"
#include "runtime/person.h"
#include "tests/preview/preview_support.h"

namespace printer::testing {

// The preview window as the host opens it, with a person at its controls, and a folder of its own for
// the files a test writes.
class ControlsTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    host::export_calls().clear();
    host::opened_documents().clear();
    // Nothing is opened on the machine the tests run on; the tests of opening bring a desktop of their own.
    host::open_document_hook() = [](const std::string&) {};
    host::w_set_print_font::openings().clear();
    host::uo_button::clicked_hook() = nullptr;
    host::uo_button::doubleclicked_hook() = nullptr;
    dir = test_directory("controls");
  }
  void TearDown() override {
    PreviewTest::TearDown();
    host::open_document_hook() = nullptr;
    host::uo_button::clicked_hook() = nullptr;
    host::uo_button::doubleclicked_hook() = nullptr;
    std::filesystem::remove_all(dir);
  }

  pb::Ref<w_print_preview> open_on(int rows, const std::string& dataobject = "d_staff") {
    return open_preview(pb::Value(host_report(dataobject, rows)));
  }

  // A right click on a report object; the person then does `act` with the popped-up menu.
  bool right_click(w_print_preview& w, const std::string& object,
                   std::function<void(m_print_popmenu&, pb::MenuItem&)> act) {
    ui->on_popup([act](pb::Menu& menu, pb::MenuItem& item) { act(dynamic_cast<m_print_popmenu&>(menu), item); });
    return pb::dw::person::right_click(*w.dw_print, object);
  }
  // A right click on a column and a choice in its menu.
  bool choose(w_print_preview& w, const std::string& object, pb::MenuItem* m_print_popmenu::m_printset_item::*entry) {
    bool chosen = false;
    right_click(w, object, [&](m_print_popmenu& menu, pb::MenuItem&) { chosen = (menu.m_printset->*entry)->choose(); });
    return chosen;
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

}  // namespace printer::testing
