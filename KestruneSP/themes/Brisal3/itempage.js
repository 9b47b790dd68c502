// The item page. Every field's value comes escaped in a data-value attribute;
// the page shows it as text (never as markup) and, in edit mode, puts it into
// a control of the field's kind. Enter or leaving a changed field saves it
// with an "update" request for the page's record ids; Escape brings the
// stored value back.
"use strict";
var KestruneItemPage = (function () {
  var UPDATE_ADDRESS = "/update/?recordtype=item";
  var START_PAGE = "/retrieve/res/index-l.html";
  var NOTES_FIELD = "x1000003e";
  var LOCATION_FIELD = "x1000004a";
  var STATUS_NAMES = ["Lent out", "Borrowed", "Reserved", "On order", "Wanted", "Sold", "Lost", "Damaged"];
  var MEDIA_NAMES = ["Book", "Paperback", "Hardcover", "Audio book", "Magazine", "Comic", "DVD", "Blu-ray", "VHS",
                     "CD", "Vinyl", "Video game", "Software"];
  var TEXTS = {
    blankTitle: "The title may not be empty.",
    notNumber: "Type a whole number, or leave the field empty.",
    notDate: "Type a date such as %s, or a year.",
    noDateClearing: "A date cannot be removed here; type another date or press Escape.",
    isbnLength: "An ISBN has 10 or 13 digits.",
    eanLength: "An EAN has 13 digits.",
    upcLength: "A UPC has 12 digits.",
    checkDigit: "The check digit does not match (it would be %s).",
    insist: " Press Enter again to save it as typed.",
    saving: "Saving\u2026",
    saved: "Saved.",
    savedNoted: "Saved; noted in Notes.",
    savedNotedEach: "Saved; noted in each item's Notes.",
    tooLong: "Not saved: this field holds at most %s characters (the text has %s).",
    readOnly: "Not saved: this library is read-only (it was opened without a login). Your text is kept.",
    refused: "Not saved: the library refused this value. Your text is kept.",
    lost: "Not saved: the connection to the library was lost. Your text is kept; press Enter to try again.",
    differs: "Differs between the selected items",
    noStatus: "No status",
    customStatus: "Custom status",
    addPicture: "Add a picture\u2026",
    replacePicture: "Replace\u2026",
    removePicture: "Remove",
    removeQuestion: "Remove the picture \u201c%s\u201d?",
    openLink: "Open a link\u2026",
    clearRating: "No rating",
    editingCount: "Editing %s items: a value saved here is saved in each of them.",
    shownCount: "%s items selected."
  };

  var page = { ids: [], fields: [], editing: false, kind: "", multiPattern: null, datePattern: null };

  function format(text, value) { return text.replace("%s", value); }

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // ---- Checks ----------------------------------------------------------

  function digitsOf(text) { return text.replace(/[\s-]/g, "").toUpperCase(); }

  function ean13Check(digits) {
    var sum = 0;
    for (var i = 0; i < 12; ++i) sum += Number(digits[i]) * (i % 2 ? 3 : 1);
    return String((10 - sum % 10) % 10);
  }

  function upcCheck(digits) {
    var sum = 0;
    for (var i = 0; i < 11; ++i) sum += Number(digits[i]) * (i % 2 ? 1 : 3);
    return String((10 - sum % 10) % 10);
  }

  function isbn10Check(digits) {
    var sum = 0;
    for (var i = 0; i < 9; ++i) sum += Number(digits[i]) * (10 - i);
    var check = (11 - sum % 11) % 11;
    return check === 10 ? "X" : String(check);
  }

  // The warning for a product code of this kind ("isbn", "ean", "upc"), or
  // "" when the code is empty or its check digit matches.
  function checkCode(kind, text) {
    var digits = digitsOf(text);
    if (digits === "") return "";
    var expected = null;
    if (kind === "isbn" && /^\d{9}[\dX]$/.test(digits)) expected = isbn10Check(digits);
    else if ((kind === "isbn" || kind === "ean") && /^\d{13}$/.test(digits)) expected = ean13Check(digits);
    else if (kind === "upc" && /^\d{12}$/.test(digits)) expected = upcCheck(digits);
    if (expected === null) return kind === "isbn" ? TEXTS.isbnLength : kind === "ean" ? TEXTS.eanLength : TEXTS.upcLength;
    return digits[digits.length - 1] === expected ? "" : format(TEXTS.checkDigit, expected);
  }

  function escapeRegExp(text) { return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"); }

  // A pattern for the user's short date picture; its groups are named by
  // the letters d, M and y in their order in the picture.
  function datePattern(picture) {
    var order = [];
    var source = picture.replace(/'[^']*'|d+|M+|y+|[^dMy']+/g, function (part) {
      if (part[0] === "'") return escapeRegExp(part.slice(1, -1));
      if (part[0] === "d") {
        if (part.length > 2) return "[^\\s\\d]+";
        order.push("d");
        return "(\\d{1,2})";
      }
      if (part[0] === "M") {
        order.push("M");
        return part.length > 2 ? "([^\\s\\d.,]+)\\.?" : "(\\d{1,2})";
      }
      if (part[0] === "y") {
        order.push("y");
        return part.length > 2 ? "(\\d{4})" : "(\\d{2}|\\d{4})";
      }
      return escapeRegExp(part).replace(/\s+/g, "\\s*");
    });
    return { regex: new RegExp("^\\s*" + source + "\\s*$"), order: order };
  }

  function validDay(year, month, day) {
    var date = new Date(2000, month - 1, day);
    date.setFullYear(year);
    return month >= 1 && month <= 12 && date.getMonth() === month - 1 && date.getDate() === day;
  }

  // Whether the text reads as a date the library takes: the user's short
  // date, an ISO date or a bare year.
  function isDate(text, picture) {
    var value = text.trim();
    if (/^\d{4}$/.test(value)) return Number(value) > 0;
    var iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
    if (iso) return validDay(Number(iso[1]), Number(iso[2]), Number(iso[3]));
    var pattern = page.datePattern && page.datePattern.picture === picture ? page.datePattern : datePattern(picture);
    pattern.picture = picture;
    page.datePattern = pattern;
    var found = pattern.regex.exec(value);
    if (!found) return false;
    var parts = {};
    pattern.order.forEach(function (letter, i) { parts[letter] = found[i + 1]; });
    if (parts.M !== undefined && !/^\d+$/.test(parts.M)) return true;  // a month name: the library judges it
    var year = parts.y === undefined ? 2000 : Number(parts.y.length === 2 ? "20" + parts.y : parts.y);
    return validDay(year, parts.M === undefined ? 1 : Number(parts.M), parts.d === undefined ? 1 : Number(parts.d));
  }

  // {error} or {warning} for a value typed into a field, or {}.
  function check(field, value) {
    switch (field.kind) {
      case "title": return value.trim() === "" ? { error: TEXTS.blankTitle } : {};
      case "number": return /^\s*\d*\s*$/.test(value) ? {} : { error: TEXTS.notNumber };
      case "date":
        if (value.trim() === "") return { error: TEXTS.noDateClearing };
        return isDate(value, document.body.dataset.dateFormat || "") ? {}
            : { error: format(TEXTS.notDate, document.body.dataset.dateFormat || "yyyy-MM-dd") };
      case "isbn": case "ean": case "upc": {
        var warning = checkCode(field.kind, value);
        return warning ? { warning: warning + TEXTS.insist } : {};
      }
      default: return {};
    }
  }

  // ---- Values ------------------------------------------------------------

  // A merged value of several items ends in the multi-value text.
  function differs(value) { return page.ids.length > 1 && !!page.multiPattern && page.multiPattern.test(value); }

  function lines(value) { return value.split(/\r?\n/).filter(function (line) { return line.trim() !== ""; }); }

  // The status value is "number;text" or "cf;text".
  function statusParts(value) {
    var at = value.indexOf(";");
    return at < 0 ? { code: "", text: value } : { code: value.substring(0, at), text: value.substring(at + 1) };
  }

  function statusSelection(value) {
    var code = statusParts(value).code;
    if (code === "cf") return "cf";
    return /^[1-8]$/.test(code) ? String(Number(code) - 1) : "-1";
  }

  // A rating of 0 to 50 as five stars in halves: whole stars filled, a half
  // star filled on its left half (drawn by the style sheet), the rest empty.
  function ratingStars(value) {
    var rating = Math.max(0, Math.min(50, Number(value) || 0));
    var whole = Math.floor(rating / 10);
    var half = rating % 10 >= 5 ? 1 : 0;
    var stars = element("span", "stars", "\u2605".repeat(whole));
    if (half) stars.appendChild(element("span", "half", "\u2606"));
    stars.appendChild(document.createTextNode("\u2606".repeat(5 - whole - half)));
    if (rating % 10) stars.appendChild(document.createTextNode(" " + (rating / 10).toFixed(1)));
    return stars;
  }

  // The text a control starts with: a date or number as shown, a status as
  // its number, a differing value as nothing.
  function controlValue(field) {
    if (field.differs) return "";
    if (field.kind === "status") return statusSelection(field.stored);
    return field.stored.replace(/\r\n/g, "\n");
  }

  // ---- Read mode -------------------------------------------------------------

  function showValue(field, holder) {
    var value = field.stored;
    holder.textContent = "";
    switch (field.kind) {
      case "title": holder.appendChild(element("h1", "", value)); break;
      case "status": holder.appendChild(element("span", "badge", statusParts(value).text)); break;
      case "rating":
        holder.appendChild(field.differs ? element("span", "stars", value) : ratingStars(value));
        break;
      case "lines":
        lines(value).forEach(function (line) { holder.appendChild(element("div", "", line)); });
        break;
      case "tracks": {
        var list = element("ol", "tracks");
        lines(value).forEach(function (line) { list.appendChild(element("li", "", line)); });
        holder.appendChild(list);
        break;
      }
      case "links": {
        lines(value).forEach(function (line) { holder.appendChild(element("div", "link", line)); });
        var open = element("button", "command", TEXTS.openLink);
        open.type = "button";
        open.addEventListener("click", function () { window.external.OpenItemLinkMenu(); });
        if (page.ids.length === 1) holder.appendChild(open);
        break;
      }
      default: holder.textContent = value;
    }
  }

  // ---- Edit mode -------------------------------------------------------------

  function setMessage(field, text, kind) {
    field.message.textContent = text;
    field.message.className = "message" + (kind ? " " + kind : "");
    field.message.hidden = text === "";
  }

  function makeControl(field) {
    var control;
    switch (field.kind) {
      case "lines": case "tracks": case "multiline": case "links":
        control = element("textarea");
        control.cols = 1;  // the width comes from the page, not from the control
        control.rows = field.kind === "multiline" ? 5 : Math.max(2, lines(field.stored).length + 1);
        break;
      case "status":
        control = element("select");
        [["-1", TEXTS.noStatus]].concat(STATUS_NAMES.map(function (name, i) { return [String(i), name]; }))
            .concat([["cf", TEXTS.customStatus]]).forEach(function (entry) {
              var option = element("option", "", entry[1]);
              option.value = entry[0];
              option.disabled = entry[0] === "cf";
              control.appendChild(option);
            });
        control.addEventListener("change", function () { commit(field); });
        break;
      case "rating": return makeStars(field);
      default:
        control = element("input");
        control.type = "text";
        control.size = 1;
        if (field.kind === "media") suggest(field, control);
        if (field.kind === "date") control.placeholder = document.body.dataset.dateFormat || "";
    }
    control.className = "control";
    control.id = "field-" + field.id;
    control.setAttribute("aria-label", field.name);
    control.dataset.field = field.id;
    if (field.differs) control.placeholder = TEXTS.differs;
    control.addEventListener("input", function () {
      field.dirty = true;
      setMessage(field, "");
    });
    control.addEventListener("keydown", function (event) {
      if (event.key === "Escape") {
        event.preventDefault();
        restore(field);
      } else if (event.key === "Enter" && (control.tagName !== "TEXTAREA" || event.ctrlKey)) {
        event.preventDefault();
        commit(field);
      }
    });
    control.addEventListener("blur", function () { if (field.kind !== "status") commit(field); });
    return control;
  }

  // The media names that hold the typed text, in a list under the control
  // that the page draws itself: the browser's own list kept the Enter that
  // saves. Down and Up mark a name; Enter saves the marked name, else the
  // text as typed; a click on a name saves it; Escape closes the list. Its
  // keys are handled before the control's own.
  function suggest(field, control) {
    var list = element("ul", "suggestions");
    list.setAttribute("role", "listbox");
    list.hidden = true;
    field.holder.appendChild(list);
    var names = [];
    var marked = -1;
    function show() {
      var typed = control.value.trim().toLowerCase();
      names = MEDIA_NAMES.filter(function (name) {
        return name.toLowerCase().indexOf(typed) >= 0 && name.toLowerCase() !== typed;
      });
      marked = -1;
      list.textContent = "";
      names.forEach(function (name) {
        var option = element("li", "", name);
        option.setAttribute("role", "option");
        option.addEventListener("mousedown", function (event) {
          event.preventDefault();  // the control keeps the keyboard
          take(name);
          commit(field);
        });
        list.appendChild(option);
      });
      list.hidden = names.length === 0;
    }
    function close() {
      list.hidden = true;
      marked = -1;
    }
    function take(name) {
      control.value = name;
      field.dirty = true;
      close();
    }
    control.addEventListener("input", show);
    control.addEventListener("blur", close);
    control.addEventListener("keydown", function (event) {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        if (list.hidden) show();
        if (names.length === 0) return;
        var step = event.key === "ArrowDown" ? 1 : -1;
        marked = marked < 0 ? (step > 0 ? 0 : names.length - 1) : (marked + step + names.length) % names.length;
        Array.prototype.forEach.call(list.children, function (option, i) {
          option.classList.toggle("marked", i === marked);
        });
      } else if (event.key === "Enter") {
        if (!list.hidden && marked >= 0) take(names[marked]);
        close();
      } else if (event.key === "Escape" && !list.hidden) {
        event.preventDefault();
        event.stopImmediatePropagation();  // the typed text stays
        close();
      }
    });
  }

  // Five star buttons: a star sets the rating, the lit last star clears it.
  function makeStars(field) {
    var holder = element("span", "control stars");
    holder.id = "field-" + field.id;
    holder.dataset.field = field.id;
    for (var i = 1; i <= 5; ++i) {
      (function (stars) {
        var button = element("button", "star", "\u2605");
        button.type = "button";
        button.setAttribute("aria-label", stars + " / 5");
        button.addEventListener("click", function () {
          var rating = Number(holder.dataset.value) === stars * 10 ? 0 : stars * 10;
          holder.dataset.value = String(rating);
          field.dirty = true;
          litStars(holder);
          commit(field);
        });
        holder.appendChild(button);
      })(i);
    }
    holder.dataset.value = field.differs ? "" : String(Number(field.stored) || 0);
    litStars(holder);
    return holder;
  }

  function litStars(holder) {
    var rating = Number(holder.dataset.value) || 0;
    Array.prototype.forEach.call(holder.children, function (star, i) {
      star.classList.toggle("lit", rating >= (i + 1) * 10 - 5);
    });
  }

  function readControl(field) {
    if (field.kind === "rating") return field.control.dataset.value;
    return field.control.value.replace(/\r\n/g, "\n");
  }

  // The value to store: a one-line field keeps one line (a tab or another
  // control character pasted into it becomes a space), a number no blanks.
  function cleaned(field, value) {
    if (field.control.tagName === "INPUT") value = value.replace(/[\u0000-\u001f\u007f]/g, " ");
    return field.kind === "number" ? value.trim() : value;
  }

  // Puts the stored value into the field's control.
  function fill(field) {
    if (field.kind === "rating") {
      field.control.dataset.value = field.differs ? "" : String(Number(field.stored) || 0);
      litStars(field.control);
    } else {
      field.control.value = controlValue(field);
    }
  }

  function restore(field) {
    fill(field);
    field.dirty = false;
    field.warned = null;
    setMessage(field, "");
  }

  function changed(field, value) {
    if (field.differs) return field.dirty;
    if (field.kind === "rating") return value !== String(Number(field.stored) || 0);
    return value !== controlValue(field);
  }

  function commit(field) {
    if (field.saving) return;
    var typed = readControl(field);
    if (!changed(field, typed)) {
      setMessage(field, "");
      return;
    }
    var value = cleaned(field, typed);
    if (value !== typed) field.control.value = value;
    var verdict = check(field, value);
    if (verdict.error) {
      setMessage(field, verdict.error, "error");
      return;
    }
    if (verdict.warning && field.warned !== value) {
      field.warned = value;
      setMessage(field, verdict.warning, "warning");
      return;
    }
    save(field, value);
  }

  // The update body for the page's items and one field.
  function updateBody(field, value) {
    var xml = document.implementation.createDocument(null, "kestrunelw", null);
    var item = xml.createElement("item");
    var items = xml.createElement("items");
    [["x10000002", page.ids.join(",")], [field.id, value]].forEach(function (pair) {
      var node = xml.createElement("field");
      node.setAttribute("id", pair[0]);
      node.textContent = pair[1];
      item.appendChild(node);
    });
    items.appendChild(item);
    xml.documentElement.appendChild(items);
    return new XMLSerializer().serializeToString(xml);
  }

  function save(field, value) {
    field.saving = true;
    setMessage(field, TEXTS.saving, "pending");
    var request = new XMLHttpRequest();
    request.open("POST", UPDATE_ADDRESS);
    request.setRequestHeader("Content-Type", "text/xml");
    request.addEventListener("loadend", function () {
      field.saving = false;
      var reply = updateReply(request.status === 200 ? request.responseText : "");
      if (request.status !== 200 || reply.status === "ConnectionLost") {
        setMessage(field, TEXTS.lost, "error");
        return;
      }
      var outcome = reply.fields[field.id] || {};
      if (reply.status === "Successful" && outcome.stored) saved(field, value, reply);
      else if (outcome.refused) setMessage(field, refusal(outcome, value), "error");
      else explainRefusal(field);
    });
    request.send(updateBody(field, value));
  }

  // The update's reply: Successful, Failed or ConnectionLost, and for each
  // field of the request whether it was stored or why the library refused it.
  function updateReply(text) {
    var reply = { status: (/^<Operation>(\w+)/.exec(text) || ["", ""])[1], fields: {} };
    var root = new DOMParser().parseFromString(text, "text/xml").documentElement;
    Array.prototype.forEach.call(root ? root.getElementsByTagName("Field") : [], function (node) {
      reply.fields[node.getAttribute("id")] = {
        stored: node.getAttribute("stored") === "true",
        refused: node.getAttribute("refused") || "",
        limit: node.getAttribute("limit") || ""
      };
    });
    return reply;
  }

  // What the field says when the library refused its value.
  function refusal(outcome, value) {
    switch (outcome.refused) {
      case "date": return format(TEXTS.notDate, document.body.dataset.dateFormat || "yyyy-MM-dd");
      case "number": return TEXTS.notNumber;
      case "length":  // counted as the library counts: line ends as two characters
        return format(format(TEXTS.tooLong, outcome.limit), Array.from(value.replace(/\n/g, "\r\n")).length);
      default: return TEXTS.refused;
    }
  }

  function saved(field, value, reply) {
    if (field.kind === "status") {
      field.stored = value === "-1" ? "" : String(Number(value) + 1) + ";" + STATUS_NAMES[Number(value)];
    } else {
      field.stored = value;
    }
    field.differs = false;
    field.dirty = false;
    field.warned = null;
    if (field.control.placeholder === TEXTS.differs) field.control.placeholder = "";
    field.node.classList.remove("differs");
    // A move adds a line to the Notes of the items it moves.
    var noted = field.id === LOCATION_FIELD && (reply.fields[NOTES_FIELD] || {}).stored;
    setMessage(field, noted ? (page.ids.length > 1 ? TEXTS.savedNotedEach : TEXTS.savedNoted) : TEXTS.saved, "ok");
    if (field.kind === "title") showTitle();
    if (!page.editing) render(field);
  }

  // A refused save: the start page tells whether the library is read-only.
  function explainRefusal(field) {
    var probe = new XMLHttpRequest();
    probe.open("GET", START_PAGE);
    probe.addEventListener("loadend", function () {
      var readOnly = probe.status === 200 && /readOnly:\s*"true"/.test(probe.responseText);
      setMessage(field, readOnly ? TEXTS.readOnly : TEXTS.refused, "error");
    });
    probe.send();
  }

  // ---- The page ----------------------------------------------------------------

  // The media kind of the items: book, film, music, game, software or "".
  function mediaKind(group, media) {
    var text = (group + " " + media).toLowerCase();
    if (/book|paperback|hardcover|magazine|comic/.test(text)) return "book";
    if (/game/.test(text)) return "game";
    if (/dvd|blu-?ray|film|movie|video|vhs/.test(text)) return "film";
    if (/music|\bcd\b|vinyl|album|\blp\b/.test(text)) return "music";
    if (/software/.test(text)) return "software";
    return "";
  }

  // The media kind of the page's items, "" when their media differ.
  function kindOf(item) {
    var media = valueOf(item, "x1000000a");
    var group = item.dataset.group || "";
    return differs(media) || differs(group) ? "" : mediaKind(group, media);
  }

  function offered(field) {
    if (field.node.classList.contains("editonly") && !page.editing) return false;
    if (!page.editing) return field.stored !== "";
    if (field.stored !== "" || !field.media || page.kind === "") return true;
    return field.media.split(" ").indexOf(page.kind) >= 0;
  }

  function render(field) {
    field.node.hidden = !offered(field);
    field.node.classList.toggle("differs", field.differs);
    field.holder.textContent = "";
    if (!page.editing) {
      showValue(field, field.holder);
      return;
    }
    if (field.kind === "title") field.holder.appendChild(element("label", "name", field.name));
    field.control = makeControl(field);
    field.holder.appendChild(field.control);
    field.holder.appendChild(field.message);
    restore(field);
  }

  function renderPictures() {
    var holder = document.querySelector(".picture-list");
    var item = document.querySelector(".item");
    if (!holder || !item) return;
    holder.textContent = "";
    var single = page.ids.length === 1;
    var pictures = (item.dataset.pictures || "").split(",").filter(function (entry) { return /:\d+$/.test(entry); });
    pictures.forEach(function (entry) {
      var at = entry.lastIndexOf(":");
      var name = entry.substring(0, at);
      var id = Number(entry.substring(at + 1));
      var box = element("figure", "picture");
      if (single) {
        var picture = element("img");
        picture.alt = name;
        picture.src = "/retrieve/?output=jpg&style=currenttheme&range=attachment[" + id + "]&records=id[" +
            page.ids[0] + "]&recordtype=item";
        box.appendChild(picture);
      }
      box.appendChild(element("figcaption", "", name));
      if (page.editing && single) {
        var replace = element("button", "command", TEXTS.replacePicture);
        replace.type = "button";
        replace.id = "picture-replace-" + id;
        replace.addEventListener("click", function () { window.external.ReplaceImage(0, name, id); });
        var remove = element("button", "command", TEXTS.removePicture);
        remove.type = "button";
        remove.id = "picture-remove-" + id;
        remove.addEventListener("click", function () {
          if (window.confirm(format(TEXTS.removeQuestion, name))) window.external.RemoveImage(0, id);
        });
        box.appendChild(replace);
        box.appendChild(remove);
      }
      holder.appendChild(box);
    });
    if (page.editing && single) {
      var add = element("button", "command", TEXTS.addPicture);
      add.type = "button";
      add.id = "picture-add";
      add.addEventListener("click", function () { window.external.ImportImage(0); });
      holder.appendChild(add);
    }
  }

  // The user starts editing this item (Edit item, New item): its first
  // field takes the keyboard with its text selected, ready to be typed over.
  // Only then: a page that loads, saves or shows several items leaves the
  // keyboard where the user put it. True when the page is that item's;
  // another item's page gives up the keyboard (its field saved as on
  // leaving it), so that what is typed for the new item lands in none of
  // its fields while the item's page is on its way.
  function startEditing(id) {
    if (!page.editing || page.ids.length !== 1 || page.ids[0] !== String(id)) {
      if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
      return false;
    }
    var first = page.fields.filter(function (field) { return !field.node.hidden && field.control; })[0];
    if (!first) return true;
    first.control.focus();
    if (first.control.select) first.control.select();
    return true;
  }

  function setEditing(editing) {
    // Leaving edit mode saves the field being typed in, as leaving it would.
    if (!editing && document.activeElement && document.activeElement.blur) document.activeElement.blur();
    page.editing = !!editing;
    document.body.classList.toggle("editing", page.editing);
    page.fields.forEach(render);
    renderPictures();
    showCount();
  }

  // A page of several items says in its heading how many it edits.
  function showCount() {
    var heading = document.getElementById("item-count");
    if (page.ids.length < 2) {
      if (heading) heading.remove();
      return;
    }
    if (!heading) {
      heading = element("p", "count");
      heading.id = "item-count";
      var item = document.querySelector(".item");
      item.insertBefore(heading, item.firstChild);
    }
    heading.textContent = format(page.editing ? TEXTS.editingCount : TEXTS.shownCount, page.ids.length);
  }

  // The window of a single item is titled with the item's title.
  function showTitle() {
    var title = page.fields.filter(function (field) { return field.kind === "title"; })[0];
    if (title && page.ids.length === 1) document.title = title.stored;
  }

  function valueOf(item, id) {
    var node = item.querySelector('[data-field="' + id + '"]');
    return node ? node.dataset.value : "";
  }

  function start() {
    var item = document.querySelector(".item");
    if (!item) return;
    var body = document.body;
    page.ids = (item.dataset.ids || "").split(",").filter(function (id) { return /^\d+$/.test(id); });
    var multi = body.dataset.multiFormat || "";
    page.multiPattern = /0/.test(multi) ? new RegExp(escapeRegExp(multi).replace("0", "\\d+") + "$") : null;
    page.kind = kindOf(item);
    page.fields = Array.prototype.map.call(item.querySelectorAll(".field"), function (node) {
      var field = {
        node: node,
        id: node.dataset.field,
        kind: node.dataset.kind,
        media: node.dataset.media || "",
        stored: node.dataset.value || "",
        name: node.dataset.name || (node.querySelector("th, h2") || node).textContent,
        holder: node.querySelector("td, .text") || node,
        message: element("div", "message"),
        dirty: false,
        warned: null,
        saving: false
      };
      field.differs = differs(field.stored);
      return field;
    });
    showTitle();
    if (body.classList.contains("galleryedit")) body.classList.add("gallery");
    setEditing(body.classList.contains("edit") || body.classList.contains("galleryedit"));
  }

  // A replaced picture keeps its address: the pictures are asked for again
  // under an address of their own for this round.
  function reloadPictures() {
    page.pictureRound = (page.pictureRound || 0) + 1;
    Array.prototype.forEach.call(document.querySelectorAll(".pictures img"), function (picture) {
      picture.src = picture.getAttribute("src").replace(/&round=\d+$/, "") + "&round=" + page.pictureRound;
    });
  }

  // After a change of the library: the page as the library now renders it.
  // Other items or pictures load the page anew; otherwise fields the user is
  // not changing take their new stored values in place, and a new media
  // shows the fields of its kind in place, so the keyboard stays in the
  // field it is in and no typed key is lost.
  function refresh() {
    var request = new XMLHttpRequest();
    request.open("GET", location.href);
    request.addEventListener("loadend", function () {
      var fresh = request.status === 200 ? new DOMParser().parseFromString(request.responseText, "text/html") : null;
      // Without the library's connection the page stays as it is, with what is typed in it.
      if (fresh && fresh.getElementById("connection-lost")) return;
      var item = fresh && fresh.querySelector(".item");
      var current = document.querySelector(".item");
      if (!item || !current || ["ids", "pictures", "group"].some(function (key) {
            return item.dataset[key] !== current.dataset[key];
          })) {
        location.reload();
        return;
      }
      reloadPictures();
      var kind = kindOf(item);
      page.fields.forEach(function (field) {
        var value = valueOf(item, field.id);
        if (value === field.stored || field.dirty || field.saving) return;
        field.stored = value;
        field.differs = differs(value);
        if (page.editing && field.control) fill(field);
        else render(field);
      });
      if (kind !== page.kind) {
        page.kind = kind;
        page.fields.forEach(function (field) {
          field.node.hidden = !offered(field) && !field.node.contains(document.activeElement);
        });
      }
      showTitle();
    });
    request.send();
  }

  document.addEventListener("DOMContentLoaded", start);
  return { setEditing: setEditing, startEditing: startEditing, refresh: refresh, checkCode: checkCode, isDate: isDate };
})();

function _RefreshItem() { KestruneItemPage.refresh(); }
