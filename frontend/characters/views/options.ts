// The fixed choice lists of the character library.
export const CHARACTER_STYLES: ReadonlyArray<[string, string]> = [
  ['realistic', 'Realistic'],
  ['illustration', 'Illustration'],
  ['anime', 'Anime'],
  ['3d_render', '3D Render'],
];

export const GUIDED_CHOICE_GROUPS: ReadonlyArray<{ key: string; label: string; options: readonly string[] }> = [
  { key: 'gender', label: 'Gender', options: ['Male', 'Female', 'Non-binary'] },
  { key: 'age', label: 'Age', options: ['Child', 'Teen', 'Young adult', 'Middle-aged', 'Elderly'] },
  { key: 'build', label: 'Build', options: ['Slim', 'Average', 'Athletic', 'Stocky', 'Heavy'] },
  { key: 'posture', label: 'Posture', options: ['Confident', 'Relaxed', 'Slouched', 'Formal', 'Dynamic'] },
  { key: 'height', label: 'Height', options: ['Short', 'Average', 'Tall'] },
  { key: 'skin_tone', label: 'Skin tone', options: ['Fair', 'Light', 'Medium', 'Olive', 'Brown', 'Dark'] },
  { key: 'hair_length', label: 'Hair length', options: ['Bald', 'Buzz', 'Short', 'Medium', 'Long', 'Very long'] },
];

export const styleLabel = (key: string) => CHARACTER_STYLES.find(([k]) => k === key)?.[1] ?? key;
