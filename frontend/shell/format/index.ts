export * from './labels';
export * from './jobVocabulary';
export * from './jobForms';
