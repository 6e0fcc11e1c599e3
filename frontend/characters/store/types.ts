// The character store's state and actions, and what its actions share.
import type { CharacterReference } from '../../shell/api/types';
import type * as charactersClient from '../charactersClient';
import type { ReferencePhase } from '../charactersClient';
import type { ReferenceRunner } from '../model/referenceRunner';
import type { Character, CharacterWizardState, GuidedChoices, WizardEntry } from '../records';

export interface CharacterFields {
  characters: Character[];
  characterGenerating: string | null;
  characterGenQueue: string[];
  characterEditingRef: { cid: string; shotNumber: number } | null;
  /** The characters the open storyboard project casts. */
  selectedCharacters: ReadonlySet<string>;
  characterWizard: CharacterWizardState | null;
  loading: boolean;
  error: string | null;
}

export interface CharacterActions {
  /** Resolves true when the list was loaded. */
  loadCharacters(): Promise<boolean>;
  createCharacter(
    name: string,
    description: string,
    tags?: string[],
    style?: string,
    handle?: string,
    guidedChoices?: GuidedChoices,
  ): Promise<Character | undefined>;
  renameCharacter(id: string, name: string): Promise<void>;
  updateCharacterTags(id: string, tags: string[]): Promise<void>;
  updateCharacterDescription(id: string, text: string): Promise<void>;
  deleteCharacter(id: string): Promise<void>;
  toggleCharacterSelection(id: string): void;
  setSelectedCharacters(ids: ReadonlySet<string>): void;
  /** A project opens or closes: no selection, no wizard. */
  resetCast(): void;
  /** Forgets the reference sets waiting to run (leaving the storyboard); the running one ends on its own. */
  clearWaitingSets(): void;
  generateCharacterRefs(id: string, phase?: ReferencePhase): Promise<void>;
  regenerateCharacterRef(id: string, n: number): Promise<void>;
  editCharacterRef(id: string, n: number, instruction: string, seed?: number): Promise<void>;
  propagateEdit(id: string, instruction: string, source: number, targets: number[], seed?: number): Promise<void>;
  _updateCharacterRef(characterId: string, ref: CharacterReference): void;
  /** Starts the wizard on the characters a synopsis names that the library lacks. */
  startWizard(queue: WizardEntry[]): Promise<void>;
  _wizardProcessCurrent(): Promise<void>;
  wizardApproveFront(): Promise<void>;
  wizardApproveCharacter(): Promise<void>;
  wizardRegenerateFront(): Promise<void>;
  wizardRegenerateAngles(): Promise<void>;
  /** Runs the generation that failed last again. */
  wizardRetry(): Promise<void>;
  wizardSkip(): Promise<void>;
  /** Resolves true when the character was created; on false the form keeps what was typed. */
  createCharacterFromUpload(file: Blob, name: string, angle: string, style: string, guidedChoices?: GuidedChoices): Promise<boolean>;
  wizardApproveDescription(text: string): Promise<void>;
  wizardRegenerateDescription(): Promise<void>;
  closeWizard(): void;
  clearError(): void;
}

export type CharacterState = CharacterFields & CharacterActions;

export type CharacterApi = typeof charactersClient;

export interface CharacterContext {
  set: (patch: Partial<CharacterState> | ((s: CharacterState) => Partial<CharacterState>)) => void;
  get: () => CharacterState;
  api: CharacterApi;
  runner: ReferenceRunner;
  /** The failure wording the library shows. */
  fail: (err: unknown, context?: string) => void;
}
