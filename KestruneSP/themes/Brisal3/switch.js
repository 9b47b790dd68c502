// The view switches the program calls: detail or gallery view, with true for
// editing on. The body's class names the mode, as the template wrote it; a
// switch to the mode the page is already in changes nothing, so the program
// may repeat a switch for a page that was on its way when the mode changed.
function _SwitchView(mode) {
  var body = document.body;
  var names = ["edit", "gallery", "galleryedit"];
  var wanted = function (name) { return name === mode || (name === "gallery" && mode === "galleryedit"); };
  if (names.every(function (name) { return body.classList.contains(name) === wanted(name); })) return;
  names.forEach(function (name) { body.classList.toggle(name, wanted(name)); });
  if (typeof KestruneItemPage === "object") KestruneItemPage.setEditing(mode === "edit" || mode === "galleryedit");
}
function _SwitchDetail(editing) { _SwitchView(editing ? "edit" : ""); }
function _SwitchGallery(editing) { _SwitchView(editing ? "galleryedit" : "gallery"); }
// The user starts editing the item of this id: its first field takes the
// keyboard. True once the page is that item's (false: not yet loaded).
function _StartEditing(id) {
  return typeof KestruneItemPage === "object" && KestruneItemPage.startEditing(id);
}
