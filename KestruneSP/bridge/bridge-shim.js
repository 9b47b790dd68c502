// Injected into every frame when its document is created. System documents
// (scheme "kestrune", the data-server host) get window.external, whose every
// method is a synchronous call into the program through a marked prompt, and
// their XHR and fetch POSTs to system addresses travel the same way (the
// engine hands a scheme handler no request body). Other documents are left
// as they are.
(function () {
  "use strict";
  if (location.protocol !== "kestrune:" || location.host !== "dataserver") return;
  var marker = ["__MARKER__"][0];
  var nativePrompt = window.prompt.bind(window);

  function ask(request) {
    var answer = nativePrompt(marker + JSON.stringify(request), "");
    if (answer === null) throw new Error("The program refused the call.");
    return JSON.parse(answer);
  }

  // The element that made a call from the keyboard (a button pressed with
  // Enter or Space clicks with no mouse detail), as [left, top, width,
  // height] in the page; null for the mouse. A menu the call opens is shown
  // at that element.
  function keyboardAnchor() {
    var event = window.event;
    var keyboard = event && (/^key/.test(event.type) || (event.type === "click" && event.detail === 0));
    var element = document.activeElement;
    if (!keyboard || !element || element === document.body) return null;
    var box = element.getBoundingClientRect();
    return [box.left, box.top, box.width, box.height];
  }

  function call(name, args) {
    var reply = ask({ call: name, args: args, anchor: keyboardAnchor() });
    if ("error" in reply) throw new Error(reply.message + " (0x" + (reply.error >>> 0).toString(16) + ")");
    return reply.result;
  }

  var external = new Proxy({}, {
    get: function (target, name) {
      if (typeof name !== "string") return undefined;
      return function () { return call(name, Array.prototype.slice.call(arguments)); };
    }
  });
  Object.defineProperty(window, "external", { value: external, writable: false, configurable: false });

  // The absolute address when `url` names the data service, else null.
  function systemAddress(url) {
    try {
      var address = new URL(String(url), location.href);
      return address.protocol === "kestrune:" && address.host === "dataserver" ? address.href : null;
    } catch (e) {
      return null;
    }
  }

  // {ok, type, text} of one update sent through the program.
  function post(address, body) {
    var reply;
    try {
      reply = ask({ update: address, body: body === undefined || body === null ? "" : String(body) });
    } catch (e) {
      reply = { error: 0 };
    }
    return "error" in reply ? { ok: false, type: "", text: "" } : { ok: true, type: reply.type, text: reply.text };
  }

  var open = XMLHttpRequest.prototype.open;
  var send = XMLHttpRequest.prototype.send;
  var routes = new WeakMap();

  XMLHttpRequest.prototype.open = function (method, url, async) {
    var address = String(method).toUpperCase() === "POST" ? systemAddress(url) : null;
    if (address) routes.set(this, { address: address, async: arguments.length < 3 || !!async });
    else routes.delete(this);
    return open.apply(this, arguments);
  };

  XMLHttpRequest.prototype.send = function (body) {
    var route = routes.get(this);
    if (!route) return send.apply(this, arguments);
    var xhr = this;
    var reply = post(route.address, body);
    var values = {
      readyState: 4,
      status: reply.ok ? 200 : 0,
      statusText: reply.ok ? "OK" : "",
      responseURL: route.address,
      responseText: reply.text,
      response: reply.text,
      responseXML: reply.ok && /xml/.test(reply.type) ? new DOMParser().parseFromString(reply.text, "text/xml") : null
    };
    Object.keys(values).forEach(function (name) {
      Object.defineProperty(xhr, name, { value: values[name], configurable: true });
    });
    xhr.getResponseHeader = function (name) {
      return reply.ok && String(name).toLowerCase() === "content-type" ? reply.type : null;
    };
    xhr.getAllResponseHeaders = function () { return reply.ok ? "content-type: " + reply.type + "\r\n" : ""; };
    function finish() {
      ["readystatechange", reply.ok ? "load" : "error", "loadend"].forEach(function (type) {
        xhr.dispatchEvent(new Event(type));
      });
    }
    if (route.async) setTimeout(finish, 0);
    else finish();
  };

  var nativeFetch = window.fetch;
  window.fetch = function (input, init) {
    var request = input instanceof Request ? input : null;
    var method = (init && init.method) || (request ? request.method : "GET");
    var address = String(method).toUpperCase() === "POST" ? systemAddress(request ? request.url : input) : null;
    if (!address) return nativeFetch.apply(this, arguments);
    var body = init && "body" in init ? Promise.resolve(init.body) : request ? request.text() : Promise.resolve("");
    return body.then(function (text) {
      var reply = post(address, text);
      if (!reply.ok) throw new TypeError("Failed to fetch");
      return new Response(reply.text, { status: 200, headers: { "Content-Type": reply.type } });
    });
  };
})();
