#pragma once

#include <string>

class QWidget;

namespace varnelo {

// The resource manager: uploads an ontology into Knowledge_Bases, converts it into its
// dictionary on "Import Files", or empties both folders. `root2` is the calling window, which
// stops being kept on top while the manager is open. Returns the manager window.
QWidget* Add(QWidget* root2);

// The handlers of the manager's buttons; `root` is the manager window, `x` the stored path to
// convert. `root2` may be null when the calling window has gone.
void browseFiles(QWidget* root, QWidget* root2);
void importing(const std::string& x, QWidget* root, QWidget* root2);
void make_empty(QWidget* root, QWidget* root2);
void Done(QWidget* root2, QWidget* root);

} // namespace varnelo
