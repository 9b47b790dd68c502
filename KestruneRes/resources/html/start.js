// Builds the start page from the library's figures. Every figure arrives as
// text inside a string literal of the page and is put into the page as text
// nodes only, never as markup.
function splitList(text) {
  var parts = text.length ? text.split("\t") : [];
  var pairs = [];
  for (var i = 0; i + 1 < parts.length; i += 2) pairs.push({ name: parts[i], count: parts[i + 1] });
  return pairs;
}

function element(tag, text, className) {
  var node = document.createElement(tag);
  if (text !== undefined) node.appendChild(document.createTextNode(text));
  if (className) node.className = className;
  return node;
}

function rankedList(pairs) {
  var list = element("ul");
  for (var i = 0; i < pairs.length; ++i) {
    var item = element("li", pairs[i].name);
    item.appendChild(element("span", pairs[i].count, "count"));
    list.appendChild(item);
  }
  return list;
}

// "named\tunnamed\t" followed by the ranked media list.
function showMedia(target, allMedia) {
  var parts = allMedia.split("\t");
  if (parts.length < 2) return;
  target.appendChild(element("h2", "Media"));
  target.appendChild(rankedList(splitList(parts.slice(2).join("\t"))));
}

// One line per media: "media\tnamed\tunnamed\t" and the ranked names.
function showPeople(target, title, lines) {
  if (!lines.length) return;
  var rows = lines.split("\n");
  for (var i = 0; i < rows.length; ++i) {
    var parts = rows[i].split("\t");
    if (parts.length < 3) continue;
    target.appendChild(element("h2", title + ": " + parts[0]));
    target.appendChild(rankedList(splitList(parts.slice(3).join("\t"))));
  }
}

function showDue(target, ids, titles, flags) {
  var titleLines = titles.split("\r\n");
  var flagLines = flags.split("\r\n");
  if (!ids.length) return;
  target.appendChild(element("h2", "Due within a week"));
  var list = element("ul");
  for (var i = 0; i < titleLines.length; ++i) {
    if (!titleLines[i].length) continue;
    var item = element("li", titleLines[i]);
    item.appendChild(element("span", flagLines[i] || "", "count"));
    list.appendChild(item);
  }
  target.appendChild(list);
}

function showStartPage(figures) {
  var target = document.getElementById("library");
  if (figures.collectionFile.length) target.appendChild(element("p", figures.collectionFile));
  showMedia(target, figures.allMedia);
  showPeople(target, "Authors", figures.authors);
  showPeople(target, "Actors", figures.actors);
  showPeople(target, "Directors", figures.directors);
  showPeople(target, "Artists", figures.artists);
  showPeople(target, "Publishers", figures.producers);
  showDue(target, figures.dueIds, figures.dueTitles, figures.dueFlags);
  if (figures.readOnly) {
    if (figures.notes.length) {
      target.appendChild(element("h2", "Notes"));
      target.appendChild(element("div", figures.notes, "notes"));
    }
  } else {
    showNotesEditor(target, figures.notes);
  }
}

function xmlText(text) {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// The library's notes, edited in place and saved through the data service.
function showNotesEditor(target, notes) {
  target.appendChild(element("h2", "Notes"));
  var editor = element("textarea", undefined, "notes");
  editor.id = "notes";
  editor.rows = 6;
  editor.value = notes;
  var save = element("button", "Save notes");
  save.id = "save-notes";
  var status = element("span", "", "count");
  status.id = "notes-status";
  save.addEventListener("click", function () {
    var request = new XMLHttpRequest();
    request.open("POST", "/update/?recordtype=collectionnotes", false);
    request.send("<notes>" + xmlText(editor.value) + "</notes>");
    var saved = request.status === 200 && request.responseText.indexOf("Successful") >= 0;
    status.textContent = saved ? "Saved." : "The notes could not be saved.";
  });
  target.appendChild(editor);
  var row = element("p");
  row.appendChild(save);
  row.appendChild(status);
  target.appendChild(row);
}
