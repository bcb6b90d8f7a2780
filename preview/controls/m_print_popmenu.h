#pragma once
#include <optional>
#include <string>

#include "runtime/dw/datawindow.h"
#include "runtime/menu.h"

namespace printer {

// The right-click menu of the preview window's report. Its only item m_printset is what pops up; its
// entries act on the report and column handed over by mf_setdw:
//
//   m_print_popmenu menu;
//   menu.call_function("mf_setdw", {pb::Value(dw_print), pb::Value("salary")});
//   menu.m_printset->popmenu(x, y);
class m_print_popmenu : public pb::Menu {
 public:
  class m_printset_item : public pb::MenuItem {
   public:
    m_printset_item();
    ~m_printset_item() override;
    pb::MenuItem* m_left = nullptr;
    pb::MenuItem* m_center = nullptr;
    pb::MenuItem* m_right = nullptr;
    pb::MenuItem* m_0 = nullptr;
    pb::MenuItem* m_font_set = nullptr;
    pb::MenuItem* m_color = nullptr;
    pb::MenuItem* m_1 = nullptr;
    pb::MenuItem* m_dataexport = nullptr;
    pb::MenuItem* m_title = nullptr;

   private:
    void destroy();
  };

  m_print_popmenu();
  ~m_print_popmenu() override;

  m_printset_item* m_printset = nullptr;
  // The report the entries change (not owned) and the object they act on.
  pb::Ref<pb::DataWindow> idw_print;
  std::optional<std::string> is_columnname;

  void mf_setdw(pb::DataWindow* adw_print, std::optional<std::string> as_columnname);

  // The entries' own scripts.
  void m_color_clicked();
  static void m_dataexport_clicked(pb::MenuItem& item);

 private:
  void destroy();
};

}  // namespace printer
