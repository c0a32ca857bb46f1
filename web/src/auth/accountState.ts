// The account page's state that moves together: the shown profile with its
// edit draft and avatar, and the form for binding a new e-mail or phone.
import { toProfileDraft, type AccountProfileData, type BindingMethod, type ProfileDraft } from './profile';

export interface AccountState {
  profile: AccountProfileData | null;
  /** The form's values; reset to the profile whenever a new profile arrives. */
  draft: ProfileDraft | null;
  avatarDataUrl: string | null;
}

export type AccountAction =
  /** A fresh read; the avatar is read again after it. */
  | { type: 'loaded'; profile: AccountProfileData }
  /** The server's answer to a change made on this page. */
  | { type: 'replaced'; profile: AccountProfileData }
  | { type: 'avatarLoaded'; dataUrl: string }
  | { type: 'avatarChanged'; dataUrl: string }
  | { type: 'draftEdited'; draft: ProfileDraft }
  | { type: 'cleared' };

export const NO_ACCOUNT: AccountState = { profile: null, draft: null, avatarDataUrl: null };

export function accountReducer(state: AccountState, action: AccountAction): AccountState {
  switch (action.type) {
    case 'loaded':
      return { profile: action.profile, draft: toProfileDraft(action.profile), avatarDataUrl: null };
    case 'draftEdited':
      return { ...state, draft: action.draft };
    case 'cleared':
      return NO_ACCOUNT;
  }
  // An answer that arrives after the session ended has no profile left to
  // change, and must not show the old account to whoever signs in next.
  if (!state.profile) return state;
  switch (action.type) {
    case 'replaced':
      return { ...state, profile: action.profile, draft: toProfileDraft(action.profile) };
    case 'avatarLoaded':
      return { ...state, avatarDataUrl: action.dataUrl };
    case 'avatarChanged':
      return { ...state, profile: { ...state.profile, avatarAvailable: true }, avatarDataUrl: action.dataUrl };
  }
}

export interface BindingForm {
  /** The method being changed; null while the form is closed. */
  method: BindingMethod | null;
  destination: string;
  code: string;
  error: string;
  /** Seconds until another code may be sent. */
  cooldown: number;
}

export type BindingAction =
  | { type: 'opened'; method: BindingMethod; destination: string }
  | { type: 'closed' }
  | { type: 'destinationTyped'; text: string }
  | { type: 'codeTyped'; text: string }
  /** An empty text clears the form's error. */
  | { type: 'error'; text: string }
  | { type: 'codeSent'; cooldown: number }
  | { type: 'ticked' };

export const CLOSED_BINDING: BindingForm = { method: null, destination: '', code: '', error: '', cooldown: 0 };

export function bindingReducer(state: BindingForm, action: BindingAction): BindingForm {
  switch (action.type) {
    case 'opened':
      return { method: action.method, destination: action.destination, code: '', error: '', cooldown: 0 };
    case 'closed':
      return { ...state, method: null };
    case 'destinationTyped':
      return { ...state, destination: action.text };
    case 'codeTyped':
      return { ...state, code: action.text };
    case 'error':
      return { ...state, error: action.text };
    case 'codeSent':
      return { ...state, cooldown: action.cooldown };
    case 'ticked':
      return { ...state, cooldown: Math.max(0, state.cooldown - 1) };
  }
}
