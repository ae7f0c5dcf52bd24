// The method select: the seven standard methods, the request's own method when it is another
// one (an imported PROPFIND), and last "Custom…", which asks for any method name.
import { isMethodName, isStandardMethod, methodCapitals } from '../../core/methods.js';
import { methodOf } from '../../core/model.js';
import { store } from '../../store.js';
import { setMethod } from '../../actions/draft.js';
import { dlgPrompt } from '../widgets/dialogs.js';
import { element } from '../widgets/dom.js';

const $ = window.jQuery;

const CUSTOM_HINT = "Letters, digits and ! # $ % & ' * + - . ^ _ ` | ~, without spaces; for example PROPFIND.";

function select() {
  return document.getElementById('method-select');
}

// Shows the method chosen, giving a method outside the seven an option of its own.
export function showMethod(method) {
  const box = select();
  box.querySelector('.method-own')?.remove();
  const own = !isStandardMethod(method);
  if (own) {
    const option = element('option', 'method-own', method);
    option.value = method;
    box.querySelector('.method-custom').before(option);
  }
  box.classList.toggle('own-method', own);
  box.value = method;
  box.title = own ? method : '';
}

async function askCustomMethod() {
  const method = methodOf(store.current);
  const typed = await dlgPrompt('Custom method', isStandardMethod(method) ? '' : method, CUSTOM_HINT,
    { accept: isMethodName, format: methodCapitals });
  if (typed) setMethod(methodCapitals(typed));
  showMethod(methodOf(store.current));
}

export function wireMethodSelect() {
  $(select()).on('change', (event) => {
    const chosen = event.currentTarget.selectedOptions[0];
    if (chosen?.classList.contains('method-custom')) askCustomMethod();
    else setMethod(String(event.currentTarget.value));
  });
}
