// The view switches the program calls: detail or gallery view, with true for
// editing on. The body's class names the mode, as the template wrote it.
function _SwitchView(mode) {
  var body = document.body;
  ["edit", "gallery", "galleryedit"].forEach(function (name) { body.classList.toggle(name, name === mode); });
  if (mode === "galleryedit") body.classList.add("gallery");
  if (typeof KestruneItemPage === "object") KestruneItemPage.setEditing(mode === "edit" || mode === "galleryedit");
}
function _SwitchDetail(editing) { _SwitchView(editing ? "edit" : ""); }
function _SwitchGallery(editing) { _SwitchView(editing ? "galleryedit" : "gallery"); }
