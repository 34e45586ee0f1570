#pragma once

#include "analysis/Pos_Grouping.hpp"

#include <string>
#include <vector>

class QMainWindow;
class QTextEdit;
class QWidget;

namespace varnelo {

// "Annotate Text": matches the text box against the ticked resources, rebuilds the text box
// with a link for every match and places the results and their buttons in the main window's
// grid. With nothing ticked it only opens "Warning!".
void annotate(QTextEdit* textBox, QMainWindow* root, const std::vector<int>& check,
              const std::vector<std::string>& users);

// The "Explore Text" entries: they look at the text alone; the ticks are accepted and ignored.
void POS(QTextEdit* textBox, QMainWindow* root, const std::vector<int>& check,
         const std::vector<std::string>& users);
void class_show(QTextEdit* textBox, QMainWindow* root, const std::vector<int>& check,
                const std::vector<std::string>& users);
void relation_show(QTextEdit* textBox, QMainWindow* root, const std::vector<int>& check,
                   const std::vector<std::string>& users);
void instance_show(QTextEdit* textBox, QMainWindow* root, const std::vector<int>& check,
                   const std::vector<std::string>& users);

enum class PosListing { annotation, menu };

// The words of each part of speech that has any, in a "Varnelo" listing window.
QWidget* pos_listing(const PosGroups& groups, PosListing variant);

// Hands candidate terms to the term exploration window; every "Extract ..." button and entry
// goes through here.
void explore_terms(const std::vector<std::string>& terms, const OccurrenceCounts& counts,
                   const std::string& type_label, const std::string& text);

} // namespace varnelo
